#pragma once

#include <stdexcept>

// A statement that SQLite refused; the API answers it as a server failure.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
