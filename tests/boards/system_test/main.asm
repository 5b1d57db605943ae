* System-test program of board A, main processor side (TMS34010). It programs the video
* timing, loads a palette, draws a test screen with the DMA blitter, answers the display
* and blitter interrupts, reads the input words and moves a sprite, writes CMOS and sends
* sound commands. Results land in main RAM for the tests to read:
*
*   0x01000000  0x1234 once the test screen is drawn
*   0x01000010  display interrupts taken
*   0x01000020  blitter completion interrupts taken
*   0x01000030  IN0, IN1, IN2, DIP as last read (0x30, 0x40, 0x50, 0x60)
*   0x01000070  sprite x
*   0x01000080  boot count (CMOS word 0 after this start)
*   0x01000090  sound-status reads that answered busy after the last command
*   0x010000A0  first word of the graphics ROM, read through its window
*   0x010000B0  VCOUNT seen by the display interrupt
*   0x010000C0  the display interrupt count the main loop last handled
*   0x010000D0  a video RAM word read back with bank select set
*   0x01000200  the sprite's blitter descriptor, 0x01000300 the eraser's
*
* Assembled at 0xFF800000, the start of the program ROM.

start:  movi    0x01100000, sp
        dint

* Video timing: 4 MHz video clock, 2 pixels a clock. 253 clocks (506 pixels) a line, shown
* from clock 50 to 249; 289 lines, shown from 20 to 273. The display address starts at row
* 0 (its one's complement) and steps one 512-cell row a line.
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
        move    a0, @0xC00000A0, 0      ; DPYINT: line 0, just after the picture
        movi    0x0402, a0
        move    a0, @0xC0000110, 0      ; INTENB: display and external interrupt 1
        eint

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
* Palette bank 1: sixteen named colours from the table.
        movi    paltab, a8
        movk    16, a2
pal1:   move    *a8+, a0, 0
        move    a0, *a1+, 0
        dsj     a2, pal1

* CMOS: count the starts in word 0, sign word 1.
        move    @0x01400000, a0, 0
        addk    1, a0
        move    a0, @0x01400000, 0
        move    a0, @0x01000080, 0
        movi    0x5AA5, a0
        move    a0, @0x01400010, 0

* The graphics ROM through the processor's window.
        move    @0x02000000, a0, 0
        move    a0, @0x010000A0, 0

* Sound board: hold it in reset, then release it with command 0.
        clr     a0
        move    a0, @0x01D01030, 0
        movi    0x0100, a0
        calla   sndsend

* The test screen.
        movi    screen, a8
        movi    27, a9
draw:   calla   blit
        dsj     a9, draw

* A stripe written straight into video RAM: with bank select set, each word writes the low
* bytes of two cells and the PALETTE register's bytes go above them.
        movi    0x0101, a0
        move    a0, @0x01A80080, 0      ; PALETTE
        movi    0x0020, a0
        move    a0, @0x01B00000, 0      ; video control: bank select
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
        move    @0xF6000+0x50, a0, 0    ; word 5: cells 10 and 11
        move    a0, @0x010000D0, 0
        clr     a0
        move    a0, @0x01F00000, 0      ; video control at its other address: select off

* Sprite and eraser descriptors into RAM, where the main loop changes their x.
        movi    sprite, a1
        movi    0x01000200, a2
        movk    32, a3
cp:     move    *a1+, a0, 0
        move    a0, *a2+, 0
        dsj     a3, cp

        movi    0x1234, a0
        move    a0, @0x01000000, 0
        movi    20, a10

* Once a frame, after the display interrupt: read the inputs, move the sprite (2 pixels a
* frame, 6 with player 1 right held, back 4 with left held), send the sound commands.
loop:   move    @0x01000010, a0, 0
        move    @0x010000C0, a1, 0
        cmp     a0, a1
        jreq    loop
        move    a0, @0x010000C0, 0
        move    a0, a11                 ; the frame number, kept across the blits
        move    a0, @0x01400020, 0      ; CMOS word 2: frames shown
        move    @0x01600000, a2, 0
        move    a2, @0x01000030, 0
        move    @0x01600010, a3, 0
        move    a3, @0x01000040, 0
        move    @0x01600020, a3, 0
        move    a3, @0x01000050, 0
        move    @0x01600030, a3, 0
        move    a3, @0x01000060, 0

        move    a10, @0x01000370, 0     ; eraser x
        movi    0x01000300, a8
        calla   blit
        movk    2, a4
        btst    3, a2
        jrne    noright
        movk    6, a4
noright:
        btst    2, a2
        jrne    noleft
        movi    0xFFFFFFFC, a4          ; -4
noleft: add     a4, a10
        movi    360, a5
        cmp     a5, a10
        jrle    xlow
        movi    20, a10
xlow:   movk    20, a5
        cmp     a5, a10
        jrge    xok
        movi    360, a10
xok:    move    a10, @0x01000070, 0
        move    a10, @0x01000270, 0     ; sprite x
        movi    0x01000200, a8
        calla   blit

        movk    3, a5
        cmp     a5, a11
        jrne    cmd2
        movi    0x0101, a0              ; YM2151 tone
        calla   sndsend
        jruc    loop
cmd2:   movi    20, a5
        cmp     a5, a11
        jrne    cmd3
        movi    0x0102, a0              ; OKI phrase
        calla   sndsend
        jruc    loop
cmd3:   movi    40, a5
        cmp     a5, a11
        jrne    loop
        movi    0x0103, a0              ; DAC ramps
        calla   sndsend
        jruc    loop

* Sends the sound command in a0 (bit 8 set keeps the board running) and waits while the
* status port answers busy; leaves the number of busy answers in RAM.
sndsend:
        move    a0, @0x01D01030, 0
        clr     a1
sw1:    move    @0x01D00000, a0, 0
        btst    15, a0
        jrne    sw2
        addk    1, a1
        jruc    sw1
sw2:    move    a1, @0x01000090, 0
        rets

* Starts the blit described at a8 (16 words: clip top, bottom, left, right, SKIPS, source
* low, high, x, y, width, height, PALETTE, COLOUR, SCALE_X, SCALE_Y, CONTROL) and waits for
* its completion interrupt. a8 is left after the descriptor.
blit:   move    @0x01000020, a7, 0
        movi    0x20, a0
        move    a0, @0x01A800F0, 0      ; CONFIG bit 5: slots 12 and 13 reach top and bottom clip
        move    *a8+, a0, 0
        move    a0, @0x01A800C0, 0
        move    *a8+, a0, 0
        move    a0, @0x01A800D0, 0
        clr     a0
        move    a0, @0x01A800F0, 0      ; back to the layout with left and right clip there
        move    *a8+, a0, 0
        move    a0, @0x01A800C0, 0
        move    *a8+, a0, 0
        move    a0, @0x01A800D0, 0
        move    *a8+, a0, 0
        move    a0, @0x01A80000, 0      ; SKIPS
        move    *a8+, a0, 0
        move    a0, @0x01A80020, 0      ; SOURCE_LO
        move    *a8+, a0, 0
        move    a0, @0x01A80030, 0      ; SOURCE_HI
        move    *a8+, a0, 0
        move    a0, @0x01A80040, 0      ; DEST_X
        move    *a8+, a0, 0
        move    a0, @0x01A80050, 0      ; DEST_Y
        move    *a8+, a0, 0
        move    a0, @0x01A80060, 0      ; WIDTH
        move    *a8+, a0, 0
        move    a0, @0x01A80070, 0      ; HEIGHT
        move    *a8+, a0, 0
        move    a0, @0x01A80080, 0      ; PALETTE
        move    *a8+, a0, 0
        move    a0, @0x01A80090, 0      ; COLOUR
        move    *a8+, a0, 0
        move    a0, @0x01A800A0, 0      ; SCALE_X
        move    *a8+, a0, 0
        move    a0, @0x01A800B0, 0      ; SCALE_Y
        move    *a8+, a0, 0
        move    a0, @0x01A80010, 0      ; CONTROL: bit 15 starts the transfer
bw:     move    @0x01000020, a0, 0
        cmp     a7, a0
        jreq    bw
        rets

* External interrupt 1: the blitter finished. A CONTROL write without the start bit drops
* the interrupt line.
blitint:
        mmtm    sp, a0
        move    @0x01000020, a0, 0
        addk    1, a0
        move    a0, @0x01000020, 0
        clr     a0
        move    a0, @0x01A80010, 0
        mmfm    sp, a0
        reti

* Display interrupt: count it, note the line, acknowledge it.
dispint:
        mmtm    sp, a0
        move    @0x01000010, a0, 0
        addk    1, a0
        move    a0, @0x01000010, 0
        move    @0xC00001C0, a0, 0      ; VCOUNT
        move    a0, @0x010000B0, 0
        clr     a0
        move    a0, @0xC0000120, 0      ; INTPEND: clear DI
        mmfm    sp, a0
        reti

* Palette bank 1.
paltab: .word   0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x7FE0, 0x0008, 0x7C1F, 0x03FF
        .word   0x4210, 0x2108, 0x7E00, 0x0200, 0x4000, 0x5EF7, 0x3DEF, 0x0000

* The test screen, one descriptor a blit:
*       top  bot  left right skips src lo  src hi  x     y    w    h    PAL     COL SX     SY     CONTROL
screen:
* Background: operation 12 (colour only) over the visible area, bank 1 colour 5.
        .word 0, 511, 0, 1023, 0, 0, 0,           0,   0, 400, 254, 0x0100, 5, 0x100, 0x100, 0x800C
* 32 x 32 at 8 bits, copied.
        .word 0, 511, 0, 1023, 0, 0x0800, 0x0200, 10,  10, 32,  32, 0x0000, 0, 0x100, 0x100, 0x8003
* 16 x 16 at 4 bits, zero transparent: plain, flipped x, flipped y, flipped both.
        .word 0, 511, 0, 1023, 0, 0x2800, 0x0200, 60,  10, 16,  16, 0x0100, 0, 0x100, 0x100, 0xC002
        .word 0, 511, 0, 1023, 0, 0x2800, 0x0200, 105, 10, 16,  16, 0x0100, 0, 0x100, 0x100, 0xC012
        .word 0, 511, 0, 1023, 0, 0x2800, 0x0200, 120, 25, 16,  16, 0x0100, 0, 0x100, 0x100, 0xC022
        .word 0, 511, 0, 1023, 0, 0x2800, 0x0200, 165, 25, 16,  16, 0x0100, 0, 0x100, 0x100, 0xC032
* Pixel operations 1, 6, 9, 8 on the same image (colour 7 is cyan, 3 blue).
        .word 0, 511, 0, 1023, 0, 0x2800, 0x0200, 180, 10, 16,  16, 0x0100, 7, 0x100, 0x100, 0xC001
        .word 0, 511, 0, 1023, 0, 0x2800, 0x0200, 200, 10, 16,  16, 0x0100, 6, 0x100, 0x100, 0xC006
        .word 0, 511, 0, 1023, 0, 0x2800, 0x0200, 220, 10, 16,  16, 0x0100, 3, 0x100, 0x100, 0xC009
        .word 0, 511, 0, 1023, 0, 0x2800, 0x0200, 240, 10, 16,  16, 0x0100, 4, 0x100, 0x100, 0xC008
* Operation 0 draws nothing.
        .word 0, 511, 0, 1023, 0, 0x2800, 0x0200, 260, 10, 16,  16, 0x0100, 0, 0x100, 0x100, 0xC000
* Scaled: twice the size, half the size, twice as wide only.
        .word 0, 511, 0, 1023, 0, 0x0800, 0x0200, 10,  60, 32,  32, 0x0000, 0, 0x080, 0x080, 0x8003
        .word 0, 511, 0, 1023, 0, 0x0800, 0x0200, 80,  60, 32,  32, 0x0000, 0, 0x200, 0x200, 0x8003
        .word 0, 511, 0, 1023, 0, 0x0800, 0x0200, 100, 60, 32,  32, 0x0000, 0, 0x080, 0x100, 0x8003
* Clipped to x 180-195, y 70-84.
        .word 70, 84, 180, 195, 0, 0x0800, 0x0200, 170, 60, 32, 32, 0x0000, 0, 0x100, 0x100, 0x8003
* Skip-coded, plain and flipped x.
        .word 0, 511, 0, 1023, 0, 0x3000, 0x0200, 210, 60, 16,  16, 0x0000, 0, 0x100, 0x100, 0x8083
        .word 0, 511, 0, 1023, 0, 0x3000, 0x0200, 245, 60, 16,  16, 0x0000, 0, 0x100, 0x100, 0x8093
* Skip-coded and scaled up.
        .word 0, 511, 0, 1023, 0, 0x3000, 0x0200, 265, 60, 16,  16, 0x0000, 0, 0x0C0, 0x0C0, 0x8083
* Start skip 4 and end skip 8 pixels of every row.
        .word 0, 511, 0, 1023, 0x0804, 0x0800, 0x0200, 300, 60, 32, 32, 0x0000, 0, 0x100, 0x100, 0x8043
* End skip 6 with SKIPS whole.
        .word 0, 511, 0, 1023, 6, 0x0800, 0x0200, 340, 60, 32, 32, 0x0000, 0, 0x100, 0x100, 0x8003
* 1 bit a pixel drawn with the colour (bank 1 colour 1), plain and scaled 1.5 x 2.
        .word 0, 511, 0, 1023, 0, 0x4000, 0x0200, 10,  140, 32, 8, 0x0100, 1, 0x100, 0x100, 0x9008
        .word 0, 511, 0, 1023, 0, 0x4000, 0x0200, 50,  140, 32, 8, 0x0100, 2, 0x0AB, 0x080, 0x900C
        .word 0, 511, 0, 1023, 0, 0x4000, 0x0200, 110, 140, 32, 8, 0x0100, 10, 0x0AB, 0x080, 0x9009
* Destination x wrapping from 1023 to 0: the right half lands at the left edge.
        .word 0, 511, 0, 1023, 0, 0x2800, 0x0200, 1016, 140, 16, 16, 0x0100, 0, 0x100, 0x100, 0xC003
* Vertical flip across the bottom of the picture, clipped to row 253.
        .word 0, 253, 0, 1023, 0, 0x0800, 0x0200, 360, 260, 32, 32, 0x0000, 0, 0x100, 0x100, 0x8023
* Sprite band frame (white) and its inside (background colour).
        .word 0, 511, 0, 1023, 0, 0, 0,           0,   190, 400, 36, 0x0100, 0, 0x100, 0x100, 0x800C
        .word 0, 511, 0, 1023, 0, 0, 0,           2,   192, 396, 32, 0x0100, 5, 0x100, 0x100, 0x800C

* The moving sprite and its eraser (x is the eighth word).
sprite: .word 0, 511, 0, 1023, 0, 0x2800, 0x0200, 20,  200, 16, 16, 0x0100, 0, 0x100, 0x100, 0xC002
eraser: .word 0, 511, 0, 1023, 0, 0,      0,      20,  200, 16, 16, 0x0100, 5, 0x100, 0x100, 0x800C

* Vectors: display interrupt (trap 10), external interrupt 1 (trap 1), reset (trap 0).
        .org    0xFFFFFEA0
        .long   dispint
        .org    0xFFFFFFC0
        .long   blitint
        .org    0xFFFFFFE0
        .long   start
