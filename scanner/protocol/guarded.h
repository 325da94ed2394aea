#pragma once

// A value that one thread writes while another reads it: every access takes
// the value's own lock and hands out or takes in a whole copy.

#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace kozu::scanner {

template <typename T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : m_value(std::move(value)) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    T get() const {
        QMutexLocker locker(&m_lock);
        return m_value;
    }

    void set(T value) {
        QMutexLocker locker(&m_lock);
        std::swap(m_value, value);
    }

private:
    mutable QMutex m_lock;
    T m_value{};
};

}  // namespace kozu::scanner
