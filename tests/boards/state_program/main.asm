* Board A program for machine-state tests: it keeps every long-running thing of the board busy
* at once, so frame boundaries fall in the middle of them. Each pass of its loop starts a
* blitter transfer that takes about 4 ms to complete, sends the sound board command 2 (an OKI
* phrase), fills 256 x 256 16-bit pixels of main RAM with FILL and copies them elsewhere with
* PIXBLT; each takes longer than a frame and so is suspended and resumed across slices. The pass
* count is at 0x01000000.
*
* Assembled at 0xFF800000, the start of the program ROM.

start:  movi    0x01100000, sp
        dint
* The system test's video timing: 289 lines of 506 pixels at 8 MHz.
        movi    0x0004, a0
        move    a0, @0xC0000000, 0      ; HESYNC
        movi    50, a0
        move    a0, @0xC0000010, 0      ; HEBLNK
        movi    250, a0
        move    a0, @0xC0000020, 0      ; HSBLNK
        movi    252, a0
        move    a0, @0xC0000030, 0      ; HTOTAL
        movi    3, a0
        move    a0, @0xC0000040, 0      ; VESYNC
        movi    20, a0
        move    a0, @0xC0000050, 0      ; VEBLNK
        movi    274, a0
        move    a0, @0xC0000060, 0      ; VSBLNK
        movi    288, a0
        move    a0, @0xC0000070, 0      ; VTOTAL
        movi    0xFFFC, a0
        move    a0, @0xC0000090, 0      ; DPYSTRT
        movi    0xC010, a0
        move    a0, @0xC0000080, 0      ; DPYCTL
        movi    16, a0
        move    a0, @0xC0000150, 0      ; PSIZE: 16 bits a pixel
        clr     a10

loop:   addk    1, a10
        move    a10, @0x01000000, 0
* A colour-only transfer over the whole picture, in a colour that changes every pass.
        movi    0x20, a0
        move    a0, @0x01A800F0, 0      ; CONFIG: slots 12 and 13 are top and bottom clip
        clr     a0
        move    a0, @0x01A800C0, 0
        movi    511, a0
        move    a0, @0x01A800D0, 0
        clr     a0
        move    a0, @0x01A800F0, 0
        move    a0, @0x01A800C0, 0      ; left clip
        movi    1023, a0
        move    a0, @0x01A800D0, 0      ; right clip
        clr     a0
        move    a0, @0x01A80000, 0      ; SKIPS
        move    a0, @0x01A80020, 0      ; SOURCE_LO
        move    a0, @0x01A80030, 0      ; SOURCE_HI
        move    a0, @0x01A80040, 0      ; DEST_X
        move    a0, @0x01A80050, 0      ; DEST_Y
        movi    400, a0
        move    a0, @0x01A80060, 0      ; WIDTH
        movi    254, a0
        move    a0, @0x01A80070, 0      ; HEIGHT
        clr     a0
        move    a0, @0x01A80080, 0      ; PALETTE
        move    a10, @0x01A80090, 0     ; COLOUR
        movi    0x100, a0
        move    a0, @0x01A800A0, 0      ; SCALE_X
        move    a0, @0x01A800B0, 0      ; SCALE_Y
        movi    0x800C, a0
        move    a0, @0x01A80010, 0      ; CONTROL: start
* Sound command 2, the sound processor running.
        movi    0x0102, a0
        move    a0, @0x01D01030, 0
* 256 x 256 pixels of main RAM from 0x01200000, 4096 bits a row.
        movi    0x01200000, b2
        movi    4096, b3
        movi    0x01000100, b7
        move    a10, b9
        fill    L
* The same block copied to 0x01300000.
        movi    0x01200000, b0
        movi    4096, b1
        movi    0x01300000, b2
        movi    4096, b3
        movi    0x01000100, b7
        pixblt  L, L
        jruc    loop

        .org    0xFFFFFFE0
        .long   start
