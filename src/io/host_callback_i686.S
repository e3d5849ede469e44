# Calls of the host's callbacks on 32-bit Windows. Each pushes the callback's arguments, calls it
# and then takes the stack pointer back from the frame pointer, which both the C and the standard
# calling convention preserve: the stack is sound whether the callee removed its arguments or not.

    .text

# void tvn_call_io_callback(IOCallback callback, uint32_t first, uint32_t second)
    .globl _tvn_call_io_callback
    .def _tvn_call_io_callback; .scl 2; .type 32; .endef
_tvn_call_io_callback:
    pushl %ebp
    movl %esp, %ebp
    pushl 16(%ebp)
    pushl 12(%ebp)
    call *8(%ebp)
    movl %ebp, %esp
    popl %ebp
    ret

# void tvn_call_line_callback(LineCallback callback, uint32_t source, uint32_t line,
#                             uint32_t level, uint8_t* running, uint32_t first, uint32_t second)
    .globl _tvn_call_line_callback
    .def _tvn_call_line_callback; .scl 2; .type 32; .endef
_tvn_call_line_callback:
    pushl %ebp
    movl %esp, %ebp
    pushl 32(%ebp)
    pushl 28(%ebp)
    pushl 24(%ebp)
    pushl 20(%ebp)
    pushl 16(%ebp)
    pushl 12(%ebp)
    call *8(%ebp)
    movl %ebp, %esp
    popl %ebp
    ret
