#pragma once

#include <fmt/format.h>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Sinks see every line after the console; tests add one to read what the game logged.
using LogSink = std::function<void(LogLevel, std::string_view)>;

void logMessage(LogLevel level, std::string_view message);
int addLogSink(LogSink sink);
void removeLogSink(int id);
// Quiet mode keeps the console to warnings and errors (tests, benchmarks).
void setConsoleLogLevel(LogLevel minimum);

template <class... Args> void logInfo(fmt::format_string<Args...> f, Args&&... args) {
    logMessage(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args> void logWarning(fmt::format_string<Args...> f, Args&&... args) {
    logMessage(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args> void logError(fmt::format_string<Args...> f, Args&&... args) {
    logMessage(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

struct LogLine {
    LogLevel level;
    std::string text;
};

// Records every line logged while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    bool contains(std::string_view text) const;
    bool contains(LogLevel level, std::string_view text) const;
    int count(LogLevel level) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    int sinkId_;
};

} // namespace engine
