# __chkstk: touches every page of a frame larger than a page, from the top down, so that the
# stack's guard page grows the stack in order. The frame's size is in rax (eax).
#
# On x86-64 the stack pointer is not moved; every register but the flags is kept. On x86
# (where it is also called _alloca_probe) it makes the frame: the stack pointer comes back
# lowered by the size; ecx is kept.
#if defined(__x86_64__)
        .text
        .globl  __chkstk
        .def    __chkstk
        .scl    2
        .type   32
        .endef
        .p2align 4
__chkstk:
        pushq   %rcx
        pushq   %rax
        leaq    24(%rsp), %rcx          # the caller's stack pointer
        cmpq    $0x1000, %rax
        jb      2f
1:      subq    $0x1000, %rcx
        orq     $0, (%rcx)
        subq    $0x1000, %rax
        cmpq    $0x1000, %rax
        ja      1b
2:      subq    %rax, %rcx
        orq     $0, (%rcx)
        popq    %rax
        popq    %rcx
        retq
#else
# The object has no exception handler of its own: it passes the linker's /safeseh.
        .def    @feat.00
        .scl    3
        .type   0
        .endef
        .globl  @feat.00
        .set    @feat.00, 1

        .text
        .globl  __chkstk
        .globl  __alloca_probe
        .def    __chkstk
        .scl    2
        .type   32
        .endef
        .def    __alloca_probe
        .scl    2
        .type   32
        .endef
        .p2align 4
__chkstk:
__alloca_probe:
        pushl   %ecx
        leal    8(%esp), %ecx           # the caller's stack pointer
        subl    %eax, %ecx              # the new one
        movl    %esp, %eax
1:      subl    $0x1000, %eax           # each page below the present one, down to the new top
        cmpl    %ecx, %eax
        jb      2f
        testl   %eax, (%eax)
        jmp     1b
2:      testl   %eax, (%ecx)
        movl    %esp, %eax              # where ecx and the return address are kept
        movl    %ecx, %esp
        movl    (%eax), %ecx
        pushl   4(%eax)                 # the return address, just below the new top
        retl

# Thread-locals are reached through the thread's block: fs:[__tls_array] is its TLS pointers.
        .globl  __tls_array
        .set    __tls_array, 0x2C
#endif
