* Busy program of board A, main processor side (TMS34010): a load like a game's, to measure the
* emulation on. Every frame, after the display interrupt, it moves 64 objects that bounce
* inside the picture, queues 65 blits (a background fill and the 64 objects, each a 32 x 32
* ball scaled to 64 x 64, flipped when moving left) that the blitter's completion interrupt
* starts one after another, FILLs a bar and PIXBLTs a strip of main RAM into video RAM below
* them, then does arithmetic (a xorshift generator whose values become that strip) until the
* next frame. Results in main RAM:
*
*   0x01000000  0x1234 once set up
*   0x01000010  display interrupts taken
*   0x01000020  blitter completion interrupts taken
*   0x01000030  frames handled (queues started)
*   0x01000040  arithmetic passes in the last whole frame
*   0x01000050  frames whose queue was still running when the next one began
*
* Assembled at 0xFF800000, the start of the program ROM.

* Its own variables (bit addresses):
*
*   0x01000100  the next queue entry to start (32 bits)
*   0x01000120  the end of this frame's queue (32 bits)
*   0x01000140  1 while the queue runs
*   0x01010000  64 objects: x, y, dx, dy, 32 bits each
*   0x01020000  the queue: 65 entries of 11 words (blitter slots 2-11, then CONTROL)
*   0x01080000  400 x 8 pixels of 8 bits, the PIXBLT's source

start:  movi    0x01100000, sp
        dint

* The system test's video timing: 289 lines of 506 pixels, 400 x 254 shown.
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
        move    a0, @0xC0000080, 0      ; DPYCTL: video on, non-interlaced, 1 row a line
        clr     a0
        move    a0, @0xC00000A0, 0      ; DPYINT: line 0
        movi    8, a0
        move    a0, @0xC0000150, 0      ; PSIZE: 8 bits a pixel, one video RAM cell
        movi    0x0402, a0
        move    a0, @0xC0000110, 0      ; INTENB: display and external interrupt 1

* Palette bank 0: a ramp (red = i mod 32, green = i / 4 mod 32, blue = 31 - i mod 32).
        movi    0x01800000, a1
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
* Palette bank 1: sixteen named colours.
        movi    paltab, a8
        movk    16, a2
pal1:   move    *a8+, a0, 0
        move    a0, *a1+, 0
        dsj     a2, pal1

* Sound board: hold it in reset, then release it; it plays on its own from then on.
        clr     a0
        move    a0, @0x01D01030, 0
        movi    0x0100, a0
        move    a0, @0x01D01030, 0

* The blitter's clip window stays the area above the bar: x 0-399, y 0-239.
        movi    0x20, a0
        move    a0, @0x01A800F0, 0      ; CONFIG bit 5: slots 12 and 13 reach top and bottom clip
        clr     a0
        move    a0, @0x01A800C0, 0
        movi    239, a0
        move    a0, @0x01A800D0, 0
        clr     a0
        move    a0, @0x01A800F0, 0      ; back to left and right clip there
        move    a0, @0x01A800C0, 0
        movi    399, a0
        move    a0, @0x01A800D0, 0
        clr     a0
        move    a0, @0x01A80000, 0      ; SKIPS
* The processor's video RAM writes reach the cells' colour bytes.
        movi    0x0020, a0
        move    a0, @0x01B00000, 0

* Objects: positions spread over the area, speeds of 1-4 pixels a frame each way.
        movi    0x01010000, a1
        clr     a2                      ; object number
        clr     a3                      ; x
        clr     a4                      ; y
        movi    336, a7
        movi    176, a8
oi:     move    a3, *a1+, 1
        move    a4, *a1+, 1
        move    a2, a5
        andi    3, a5
        addk    1, a5
        btst    2, a2
        jreq    oi1
        neg     a5
oi1:    move    a5, *a1+, 1
        move    a2, a6
        srl     3, a6
        andi    3, a6
        addk    1, a6
        btst    0, a2
        jreq    oi2
        neg     a6
oi2:    move    a6, *a1+, 1
        addk    31, a3
        addk    6, a3
        cmp     a7, a3
        jrlt    oi3
        sub     a7, a3
oi3:    addk    23, a4
        cmp     a8, a4
        jrlt    oi4
        sub     a8, a4
oi4:    addk    1, a2
        movi    64, a5
        cmp     a5, a2
        jrne    oi

        movi    0x2545F491, a12         ; the generator's state
        movi    0x01080000, a13
        movi    0x01086400, a14
        clr     a10                     ; the display interrupt count last handled
        movi    0x1234, a0
        move    a0, @0x01000000, 0
        eint

* Arithmetic until the display interrupt: xorshift steps and a multiply, the values stored
* into the strip the PIXBLT shows.
frame:  clr     a11
work:   move    a12, a0
        sll     13, a0
        xor     a0, a12
        move    a12, a0
        srl     17, a0
        xor     a0, a12
        move    a12, a0
        sll     5, a0
        xor     a0, a12
        move    a12, a2
        mpys    a12, a2                 ; a2:a3 = a12 squared
        xor     a3, a2
        move    a2, *a13+, 1
        cmp     a14, a13
        jrlo    wnext
        movi    0x01080000, a13
wnext:  addk    1, a11
        move    @0x01000010, a0, 0
        cmp     a0, a10
        jreq    work
        move    a0, a10
        move    a11, @0x01000040, 0

* The last frame's queue should be done; if not, count it and let it finish.
        move    @0x01000140, a0, 0
        jreq    idle
        move    @0x01000050, a1, 0
        addk    1, a1
        move    a1, @0x01000050, 0
wait:   move    @0x01000140, a0, 0
        jrne    wait
idle:

* Move the objects, bouncing off the edges of x 0-336 and y 0-176 (the ball is 64 x 64).
        movi    0x01010000, a1
        move    a1, a9
        movi    64, a2
        movi    336, a7
        movi    176, a8
mv:     move    *a1+, a3, 1
        move    *a1+, a4, 1
        move    *a1+, a5, 1
        move    *a1+, a6, 1
        add     a5, a3
        jrn     fx
        cmp     a7, a3
        jrle    xok
fx:     neg     a5
        add     a5, a3
        add     a5, a3
xok:    add     a6, a4
        jrn     fy
        cmp     a8, a4
        jrle    yok
fy:     neg     a6
        add     a6, a4
        add     a6, a4
yok:    move    a3, *a9+, 1
        move    a4, *a9+, 1
        move    a5, *a9+, 1
        move    a6, *a9+, 1
        dsj     a2, mv

* The queue: the background, then one ball an object.
        movi    0x01020000, a1
        movi    bgtpl, a2
        movk    11, a3
qbg:    move    *a2+, *a1+, 0
        dsj     a3, qbg
        movi    0x01010000, a4
        movi    64, a3
qs:     move    *a4+, a5, 1             ; x
        move    *a4+, a6, 1             ; y
        move    *a4+, a7, 1             ; dx
        addk    32, a4
        movi    0x0800, a0
        move    a0, *a1+, 0             ; SOURCE_LO
        movi    0x0200, a0
        move    a0, *a1+, 0             ; SOURCE_HI
        move    a5, *a1+, 0             ; DEST_X
        move    a6, *a1+, 0             ; DEST_Y
        movi    balltpl, a2
        move    *a2+, *a1+, 0           ; WIDTH
        move    *a2+, *a1+, 0           ; HEIGHT
        move    *a2+, *a1+, 0           ; PALETTE
        move    *a2+, *a1+, 0           ; COLOUR
        move    *a2+, *a1+, 0           ; SCALE_X
        move    *a2+, *a1+, 0           ; SCALE_Y
        movi    0x8002, a0              ; start, 8 bits, zero transparent
        move    a7, a7
        jrnn    right
        movi    0x8012, a0              ; the same flipped in x
right:  move    a0, *a1+, 0             ; CONTROL
        dsj     a3, qs

        movi    0x01020000, a0
        move    a0, @0x01000100, 1
        movi    0x01022CB0, a0          ; 65 entries of 176 bits
        move    a0, @0x01000120, 1
        movk    1, a0
        move    a0, @0x01000140, 0
        calla   qnext

* A bar in the frame number's colour (rows 240-245), then the generator's strip (246-253).
        move    a10, a0
        andi    0xFF, a0
        move    a0, a1
        sll     8, a1
        or      a1, a0
        move    a0, a1
        sll     16, a1
        or      a1, a0
        move    a0, b9
        movi    0xF0000, b2             ; row 240, 4096 bits a row
        movi    4096, b3
        movi    0x00060190, b7          ; 6 rows of 400
        fill    L
        movi    0x01080000, b0
        movi    3200, b1
        movi    0xF6000, b2             ; row 246
        movi    4096, b3
        movi    0x00080190, b7          ; 8 rows of 400
        pixblt  L, L

        move    @0x01000030, a0, 0
        addk    1, a0
        move    a0, @0x01000030, 0
        jruc    frame

* Starts the next queued blit (its ten registers, then CONTROL with the start bit) or, at the
* end of the queue, marks it idle. Uses a0-a2.
qnext:  move    @0x01000100, a1, 1
        move    @0x01000120, a2, 1
        cmp     a2, a1
        jrlo    qstart
        clr     a0
        move    a0, @0x01A80010, 0      ; CONTROL without the start bit drops the interrupt
        move    a0, @0x01000140, 0
        rets
qstart: movi    0x01A80020, a2          ; SOURCE_LO, then up to SCALE_Y
        move    *a1+, *a2+, 0
        move    *a1+, *a2+, 0
        move    *a1+, *a2+, 0
        move    *a1+, *a2+, 0
        move    *a1+, *a2+, 0
        move    *a1+, *a2+, 0
        move    *a1+, *a2+, 0
        move    *a1+, *a2+, 0
        move    *a1+, *a2+, 0
        move    *a1+, *a2+, 0
        move    *a1+, a0, 0
        move    a1, @0x01000100, 1
        move    a0, @0x01A80010, 0      ; CONTROL
        rets

* External interrupt 1: the blitter finished; start the next blit.
blitint:
        mmtm    sp, a0, a1, a2
        move    @0x01000020, a0, 0
        addk    1, a0
        move    a0, @0x01000020, 0
        calla   qnext
        mmfm    sp, a0, a1, a2
        reti

* Display interrupt: count it, acknowledge it.
dispint:
        mmtm    sp, a0
        move    @0x01000010, a0, 0
        addk    1, a0
        move    a0, @0x01000010, 0
        clr     a0
        move    a0, @0xC0000120, 0      ; INTPEND: clear DI
        mmfm    sp, a0
        reti

* Palette bank 1.
paltab: .word   0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x7FE0, 0x0008, 0x7C1F, 0x03FF
        .word   0x4210, 0x2108, 0x7E00, 0x0200, 0x4000, 0x5EF7, 0x3DEF, 0x0000

* Queue entries: the background (operation 12, colour only, bank 1 colour 5 over the area)
* whole, and what every ball shares from WIDTH to SCALE_Y (32 x 32 drawn at twice the size).
*             src lo src hi x  y  w    h    PAL     COL SX     SY     CONTROL
bgtpl:  .word 0,     0,     0, 0, 400, 240, 0x0100, 5,  0x100, 0x100, 0x800C
balltpl:
        .word 32, 32, 0x0000, 0, 0x080, 0x080

* Vectors: display interrupt (trap 10), external interrupt 1 (trap 1), reset (trap 0).
        .org    0xFFFFFEA0
        .long   dispint
        .org    0xFFFFFFC0
        .long   blitint
        .org    0xFFFFFFE0
        .long   start
