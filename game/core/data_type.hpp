#pragma once

#include <exception>
#include <stdexcept>
#include <string>

// Base of every row class: the primary key of its table; 0 means the row has no id yet.
struct DataType {
    virtual ~DataType() = default;
    int id = 0;
};

// Callers catch it to mean that the row or variable is absent.
class DataManagerException : public std::runtime_error {
public:
    DataManagerException() : std::runtime_error("DataManagerException") {}
    explicit DataManagerException(const std::string& message) : std::runtime_error(message) {}
    DataManagerException(const std::string& message, std::exception_ptr inner)
        : std::runtime_error(message), inner_(std::move(inner)) {}
    DataManagerException(const std::string& message, int missingRowID)
        : std::runtime_error(message), rowID(missingRowID) {}

    int rowID = 0;
    const std::exception_ptr& inner() const { return inner_; }

private:
    std::exception_ptr inner_;
};
