#pragma once
// Failures of outbox writes that a worker meets in normal operation and handles: the partition
// it works for is no longer the latest one, or it no longer holds the operation it writes.

#include <stdexcept>

namespace quillora {

// A write aimed at a partition that is not the latest one (fenced, replaced or deleted).
class OutboxFencedException : public std::runtime_error {
public:
    OutboxFencedException() : std::runtime_error("the outbox partition is no longer the latest") { }
};

// A write by a lease owner that no longer holds the operation (taken back, cancelled, moved,
// finished, or gone).
class OutboxLeaseLostException : public std::runtime_error {
public:
    OutboxLeaseLostException() : std::runtime_error("the outbox operation is no longer held") { }
};

} // namespace quillora
