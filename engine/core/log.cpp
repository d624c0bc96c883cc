/*
 * Sends each log message to a console logger and then to the registered sinks. One LogState, built
 * on first use, holds the logger and the sinks keyed by id; a LogCapture adds itself as a sink for
 * its lifetime and collects lines under its own mutex. The console level does not filter what
 * sinks receive.
 */
#include "engine/core/log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, LogSink> sinks;
    int nextId = 1;
    std::shared_ptr<spdlog::logger> console = spdlog::stderr_color_mt("carfactory");
};

LogState& state() {
    static LogState s;
    return s;
}

spdlog::level::level_enum toSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

} // namespace

void logMessage(LogLevel level, std::string_view message) {
    auto& s = state();
    // The text is passed as an argument, so braces in it are not read as format fields.
    s.console->log(toSpd(level), "{}", message);
    std::vector<LogSink> sinks;
    {
        // The sinks are copied under the lock and called without it, so a sink may itself add or
        // remove sinks without deadlocking on this mutex.
        std::lock_guard lock(s.mutex);
        for (auto& [id, sink] : s.sinks)
            sinks.push_back(sink);
    }
    for (auto& sink : sinks)
        sink(level, message);
}

int addLogSink(LogSink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void setConsoleLogLevel(LogLevel minimum) {
    state().console->set_level(toSpd(minimum));
}

// Registering comes last: mutex_ and lines_ are declared before sinkId_, so both exist when the
// first line arrives.
LogCapture::LogCapture()
    : sinkId_(addLogSink([this](LogLevel level, std::string_view text) {
          std::lock_guard lock(mutex_);
          lines_.push_back({level, std::string(text)});
      })) {}

LogCapture::~LogCapture() {
    removeLogSink(sinkId_);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& l : lines_)
        n += l.level == level;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace engine
