#pragma once
// A flag raised for the length of one scope and lowered on every way out of
// it, exceptions included: what guards a step against starting again while
// it runs (a paint or timer run while it waits).

namespace platform {

class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace platform
