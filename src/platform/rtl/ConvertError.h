#pragma once
#include <stdexcept>

namespace talvex::rtl {

// The run-time library's conversion failure ("'abc' não é uma data válida"), in the operator's
// language as the original platform's localized run-time library gives it.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace talvex::rtl
