* System-test program of board B, main processor side (TMS34010). It programs the video
* timing for board B's 8 MHz one-pixel clock, loads a palette, draws a test screen with the
* DMA blitter from both ends of the 32 MiB graphics ROM, writes CMOS through its write-enable
* latch, restarts the sound board through I/O control word 1 and exchanges bytes with its
* program through the sound data latch and the status word. Results in main RAM:
*
*   0x01000000  0x1234 once the test screen is drawn
*   0x01000010  display interrupts taken
*   0x01000020  blitter completion interrupts taken
*   0x01000030  IN0, IN2, DIP, IN1 as last read (0x30, 0x40, 0x50, 0x60)
*   0x01000080  boot count (CMOS word 0 after this start)
*   0x010000A0  the word at byte 0x1000000 of the graphics ROM, through the window in bank 2
*   0x010000B0  the video control word read back
*   0x010000C0  the display interrupt count the main loop last handled
*   0x010000D0  a video RAM word read back with bank select set
*   0x01000100  the status word before each byte was sent, then the answer (four pairs)
*
* Assembled at 0xFF800000, the start of the program ROM.

start:  movi    0x01100000, sp
        dint

* Video timing: 8 MHz video clock, 1 pixel a clock. 506 pixels a line, shown from 101 to
* 500; 289 lines, shown from 20 to 273.
        movi    0x0008, a0
        move    a0, @0xC0000000, 0      ; HESYNC
        movi    101, a0
        move    a0, @0xC0000010, 0      ; HEBLNK
        movi    501, a0
        move    a0, @0xC0000020, 0      ; HSBLNK
        movi    505, a0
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
        clr     a0
        move    a0, @0xC00000A0, 0      ; DPYINT: line 0
        movi    0x0402, a0
        move    a0, @0xC0000110, 0      ; INTENB: display and external interrupt 1
        eint

* Palette bank 0: a ramp; bank 1: sixteen named colours.
        movi    0x01880000, a1
        clr     a2
pal0:   move    a2, a0
        andi    31, a0
        sll     10, a0
        move    a2, a3
        srl     2, a3
        andi    31, a3
        sll     5, a3
        or      a3, a0
        move    a2, a3
        andi    31, a3
        movi    31, a4
        sub     a3, a4
        or      a4, a0
        move    a0, *a1+, 0
        addk    1, a2
        movi    256, a5
        cmp     a5, a2
        jrne    pal0
        movi    paltab, a8
        movk    16, a2
pal1:   move    *a8+, a0, 0
        move    a0, *a1+, 0
        dsj     a2, pal1

* CMOS: each write needs the write-enable latch set just before it. Word 0 counts the
* starts; word 1 is signed; the writes of 0xDEAD come without the latch and are dropped.
        movi    0xDEAD, a0
        move    a0, @0x01400010, 0
        move    @0x01400000, a0, 0
        addk    1, a0
        move    a0, @0x01480000, 0      ; write enable
        move    a0, @0x01400000, 0
        move    a0, @0x01000080, 0
        movi    0x5AA5, a0
        move    a0, @0x01480000, 0
        move    a0, @0x01400010, 0
        movi    0xDEAD, a0
        move    a0, @0x01400020, 0

* The graphics ROM window in bank 2 (byte 0x1000000), and the video control word read back.
        movi    0x0200, a0
        move    a0, @0x01B00000, 0
        move    @0x02000000, a0, 0
        move    a0, @0x010000A0, 0
        move    @0x01B00000, a0, 0
        move    a0, @0x010000B0, 0

* Sound board: hold it in reset through control word 1 bit 4, then let it boot.
        movi    0x0010, a0
        move    a0, @0x01800010, 0
        clr     a0
        move    a0, @0x01800010, 0

* The test screen.
        movi    screen, a8
        movi    10, a9
draw:   calla   blit
        dsj     a9, draw

* A stripe written straight into video RAM with bank select (video control bit 11) set.
        movi    0x0101, a0
        move    a0, @0x01A00080, 0      ; PALETTE
        movi    0x0800, a0
        move    a0, @0x01B00000, 0
        movi    0xF6000, a1             ; cell (0, 246)
        clr     a2
vr:     move    a2, a0
        srl     2, a0
        andi    15, a0
        move    a0, a3
        sll     8, a3
        or      a3, a0
        move    a0, *a1+, 0
        addk    1, a2
        movi    200, a5
        cmp     a5, a2
        jrne    vr
        move    @0xF6000+0x50, a0, 0
        move    a0, @0x010000D0, 0
        clr     a0
        move    a0, @0x01B00000, 0

* Four bytes through the sound latch: note the status, send the byte, wait for the answer
* (status bit 10 clear), read it.
        movi    bytes, a8
        movi    0x01000100, a9
        movk    4, a10
snd:    move    @0x01800040, a0, 0
        move    a0, *a9+, 0
        move    *a8+, a0, 0
        move    a0, @0x01680000, 0
sw:     move    @0x01800040, a0, 0
        btst    10, a0
        jrne    sw
        move    @0x01680000, a0, 0
        move    a0, *a9+, 0
        dsj     a10, snd

        movi    0x1234, a0
        move    a0, @0x01000000, 0

* Once a frame, after the display interrupt: read the input words.
loop:   move    @0x01000010, a0, 0
        move    @0x010000C0, a1, 0
        cmp     a0, a1
        jreq    loop
        move    a0, @0x010000C0, 0
        move    @0x01800000, a3, 0
        move    a3, @0x01000030, 0
        move    @0x01800010, a3, 0
        move    a3, @0x01000040, 0
        move    @0x01800020, a3, 0
        move    a3, @0x01000050, 0
        move    @0x01800030, a3, 0
        move    a3, @0x01000060, 0
        jruc    loop

* Starts the blit described at a8 (16 words: clip top, bottom, left, right, SKIPS, source
* low, high, x, y, width, height, PALETTE, COLOUR, SCALE_X, SCALE_Y, CONTROL) and waits for
* its completion interrupt. The registers are written at 0x01A00000, CONTROL at the mirror.
blit:   move    @0x01000020, a7, 0
        movi    0x20, a0
        move    a0, @0x01A000F0, 0      ; CONFIG bit 5: slots 12 and 13 reach top and bottom clip
        move    *a8+, a0, 0
        move    a0, @0x01A000C0, 0
        move    *a8+, a0, 0
        move    a0, @0x01A000D0, 0
        clr     a0
        move    a0, @0x01A000F0, 0
        move    *a8+, a0, 0
        move    a0, @0x01A000C0, 0
        move    *a8+, a0, 0
        move    a0, @0x01A000D0, 0
        move    *a8+, a0, 0
        move    a0, @0x01A00000, 0      ; SKIPS
        move    *a8+, a0, 0
        move    a0, @0x01A00020, 0      ; SOURCE_LO
        move    *a8+, a0, 0
        move    a0, @0x01A00030, 0      ; SOURCE_HI
        move    *a8+, a0, 0
        move    a0, @0x01A00040, 0      ; DEST_X
        move    *a8+, a0, 0
        move    a0, @0x01A00050, 0      ; DEST_Y
        move    *a8+, a0, 0
        move    a0, @0x01A00060, 0      ; WIDTH
        move    *a8+, a0, 0
        move    a0, @0x01A00070, 0      ; HEIGHT
        move    *a8+, a0, 0
        move    a0, @0x01A00080, 0      ; PALETTE
        move    *a8+, a0, 0
        move    a0, @0x01A00090, 0      ; COLOUR
        move    *a8+, a0, 0
        move    a0, @0x01A000A0, 0      ; SCALE_X
        move    *a8+, a0, 0
        move    a0, @0x01A000B0, 0      ; SCALE_Y
        move    *a8+, a0, 0
        move    a0, @0x01A80010, 0      ; CONTROL, through the mirror
bw:     move    @0x01000020, a0, 0
        cmp     a7, a0
        jreq    bw
        rets

blitint:
        mmtm    sp, a0
        move    @0x01000020, a0, 0
        addk    1, a0
        move    a0, @0x01000020, 0
        clr     a0
        move    a0, @0x01A00010, 0
        mmfm    sp, a0
        reti

dispint:
        mmtm    sp, a0
        move    @0x01000010, a0, 0
        addk    1, a0
        move    a0, @0x01000010, 0
        clr     a0
        move    a0, @0xC0000120, 0      ; INTPEND: clear DI
        mmfm    sp, a0
        reti

paltab: .word   0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x7FE0, 0x0008, 0x7C1F, 0x03FF
        .word   0x4210, 0x2108, 0x7E00, 0x0200, 0x4000, 0x5EF7, 0x3DEF, 0x0000

bytes:  .word   0x0011, 0x0022, 0x0033, 0x00C4

* The images sit at the start of the graphics ROM and again from byte 0x1000000 (source bit
* address 0x08000000): board B's blitter takes source addresses as ROM offsets.
*       top  bot  left right skips src lo  src hi  x     y    w    h    PAL     COL SX     SY     CONTROL
screen:
        .word 0, 511, 0, 1023, 0, 0, 0,           0,   0, 400, 254, 0x0100, 5, 0x100, 0x100, 0x800C
        .word 0, 511, 0, 1023, 0, 0x0800, 0x0000, 10,  10, 32,  32, 0x0000, 0, 0x100, 0x100, 0x8003
        .word 0, 511, 0, 1023, 0, 0x0800, 0x0800, 50,  10, 32,  32, 0x0000, 0, 0x100, 0x100, 0x8003
        .word 0, 511, 0, 1023, 0, 0x2800, 0x0800, 90,  10, 16,  16, 0x0100, 0, 0x100, 0x100, 0xC002
        .word 0, 511, 0, 1023, 0, 0x2800, 0x0800, 110, 10, 16,  16, 0x0100, 0, 0x100, 0x100, 0xC032
        .word 0, 511, 0, 1023, 0, 0x0800, 0x0800, 10,  60, 32,  32, 0x0000, 0, 0x080, 0x080, 0x8003
        .word 0, 511, 0, 1023, 0, 0x3000, 0x0800, 90,  60, 16,  16, 0x0000, 0, 0x100, 0x100, 0x8083
        .word 0, 511, 0, 1023, 0, 0x4000, 0x0800, 130, 60, 32,  8, 0x0100, 1, 0x0AB, 0x080, 0x9009
        .word 0, 511, 0, 1023, 0, 0x2800, 0x0800, 1016, 140, 16, 16, 0x0100, 0, 0x100, 0x100, 0xC003
        .word 0, 253, 0, 1023, 0, 0x0800, 0x0800, 360, 240, 32, 32, 0x0000, 0, 0x100, 0x100, 0x8023

* Vectors: display interrupt (trap 10), external interrupt 1 (trap 1), reset (trap 0).
        .org    0xFFFFFEA0
        .long   dispint
        .org    0xFFFFFFC0
        .long   blitint
        .org    0xFFFFFFE0
        .long   start
