* Busy program of board A, sound processor side (MC6809E on the ADPCM sound board). It keys on
* all eight YM2151 channels (two FM pairs each, held at full sustain), keeps the OKI's four
* voices playing phrases 1-4 (restarting each as it ends) and writes a sawtooth to the DAC
* about 17 500 times a second. Results in its RAM:
*
*   $0000  commands received     $0004  OKI status at the last check
*   $0005  voice starts (mod 256)    $0010  $A5 once initialised
*
* Assembled at $C000: the fixed top 16 KiB of the 128 KiB program ROM.

ram     equ     $0000
bank    equ     $2000
ymreg   equ     $2400
ymdata  equ     $2401
dac     equ     $2800
oki     equ     $2C00
latch   equ     $3000
sbank   equ     $3400
channel equ     $0020

        org     $C000
reset   lds     #$1F00
        ldx     #ram
clear   clr     ,x+
        cmpx    #$0100
        bne     clear
        clr     bank
        lda     #3
        sta     sbank           ; OKI addresses $00000-$1FFFF read u12 from its start

* Every channel from one table of (register, value) pairs, the channel added to the register,
* then its own key code and the key-on of its four operators.
        clrb
ych     stb     channel
        ldx     #ymchan
yreg    lda     ,x+
        beq     ykey
        adda    channel
        sta     ymreg
        lda     ,x+
        sta     ymdata
        bra     yreg
ykey    lda     #$28
        adda    channel
        sta     ymreg
        ldx     #kctab
        lda     b,x
        sta     ymdata
        lda     #$08
        sta     ymreg
        lda     #$78
        adda    channel
        sta     ymdata
        incb
        cmpb    #8
        bne     ych

        lda     #$A5
        sta     $0010
        andcc   #$EF            ; IRQ on

* The DAC loop: 114 cycles a write at 2 MHz (17 544 writes a second); every 256 writes the
* OKI's voices are checked and the ones that finished start again.
        clra
main    ldb     #0
dloop   sta     dac             ; 5
        adda    #3              ; 2
        ldx     #12             ; 3
delay   leax    -1,x            ; 5
        bne     delay           ; 3 (x 12)
        brn     dloop           ; 3: never taken, only paces
        decb                    ; 2
        bne     dloop           ; 3
        pshs    a
        bsr     okicheck
        puls    a
        bra     main

* Starts phrase n on voice n for each of the four voices whose status bit says it is idle.
okicheck
        lda     oki
        sta     $0004
        ldx     #okitab
        ldb     #1              ; status bit of voice 1
onext   bitb    $0004
        bne     oskip
        lda     ,x
        sta     oki             ; $80 + phrase
        lda     1,x
        sta     oki             ; voice bit, full volume
        inc     $0005
oskip   leax    2,x
        aslb
        cmpb    #$10
        bne     onext
        rts

irq     lda     latch           ; reading the latch drops the IRQ
        inc     $0000
        rti

firq    rti

* Per channel: both outputs, feedback 4, algorithm 4 (M1 -> C1, M2 -> C2); multiples 1, 2, 1,
* 3; modulators at -24 dB, carriers at -18 dB; fastest attack, no decay, full sustain.
ymchan  fcb     $20,$E4
        fcb     $30,$00
        fcb     $40,$01,$48,$02,$50,$01,$58,$03
        fcb     $60,$20,$68,$20,$70,$18,$78,$18
        fcb     $80,$1F,$88,$1F,$90,$1F,$98,$1F
        fcb     $A0,$00,$A8,$00,$B0,$00,$B8,$00
        fcb     $C0,$00,$C8,$00,$D0,$00,$D8,$00
        fcb     $E0,$0F,$E8,$0F,$F0,$0F,$F8,$0F
        fcb     $00
* Key codes: a chord over octaves 3-5.
kctab   fcb     $3A,$3E,$44,$48,$4A,$4E,$54,$5A
* Phrase and voice bytes of voices 1-4.
okitab  fcb     $81,$10,$82,$20,$83,$40,$84,$80

        org     $FFF6
        fdb     firq            ; FIRQ (the YM2151's timers, unused)
        fdb     irq             ; IRQ: a command in the latch
        fdb     firq            ; SWI
        fdb     firq            ; NMI
        fdb     reset
