// The libjpeg error manager of the JPEG decoder and encoder: an error jumps
// back to the setjmp of the call that met it, instead of ending the program.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace qarn::jpeg {

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] inline void jumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

} // namespace qarn::jpeg
