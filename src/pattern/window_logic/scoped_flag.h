#pragma once
// Sets a flag for the life of a scope and clears it when the scope ends, also when it
// is left by an exception (the end of the program, a file error).

namespace tavrin {

class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace tavrin
