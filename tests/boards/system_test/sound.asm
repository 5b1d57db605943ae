* System-test program of board A, sound processor side (MC6809E on the ADPCM sound board).
* It answers the main board's commands: 1 plays a YM2151 tone, 2 an OKI phrase, 3 four ramps
* on the DAC. Results in its RAM:
*
*   $0000  commands received     $0001  last command      $0002  command pending
*   $0003  YM2151 status after the tone was set up      $0004  OKI status after the start
*   $0010  $A5 once initialised  $0011  $11 after the tone  $0012  ramps played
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

        org     $C000
reset   lds     #$1F00
        ldx     #ram
clear   clr     ,x+
        cmpx    #$0100
        bne     clear
        clr     bank
        lda     #3
        sta     sbank           ; OKI addresses $00000-$1FFFF read u12 from its start
        lda     #$A5
        sta     $0010
        andcc   #$EF            ; IRQ on

main    lda     $0002
        beq     main
        clr     $0002
        lda     $0001
        cmpa    #1
        beq     ymtone
        cmpa    #2
        beq     okiplay
        cmpa    #3
        beq     ramps
        bra     main

* Channel 0 as one sine operator (algorithm 7, only M1 audible) at key code $4A: octave 4,
* note A, 440 Hz at the board's 3.58 MHz clock.
ymtone  ldx     #ymtab
ynext   lda     ,x+
        beq     ydone
        sta     ymreg
        lda     ,x+
        sta     ymdata
        bra     ynext
ydone   lda     ymdata
        sta     $0003
        lda     #$11
        sta     $0011
        bra     main

* Key off the tone, then phrase 1 on voice 1 at full volume.
okiplay lda     #$08
        sta     ymreg
        clr     ymdata
        lda     #$81
        sta     oki
        lda     #$10
        sta     oki
        lda     oki
        sta     $0004
        bra     main

* Four rising ramps of 256 steps, 14 cycles (7 us) a step, then back to the middle.
ramps   ldb     #4
rnext   clra
rstep   sta     dac
        nop
        nop
        inca
        bne     rstep
        inc     $0012
        decb
        bne     rnext
        lda     #$80
        sta     dac
        bra     main

irq     lda     latch           ; reading the latch drops the IRQ
        sta     $0001
        inc     $0000
        lda     #1
        sta     $0002
        rti

firq    rti

ymtab   fcb     $20,$C7         ; both outputs, no feedback, algorithm 7
        fcb     $28,$4A         ; key code
        fcb     $30,$00         ; key fraction
        fcb     $40,$01,$48,$01,$50,$01,$58,$01     ; multiply 1
        fcb     $60,$00,$68,$7F,$70,$7F,$78,$7F     ; total level: M1 only
        fcb     $80,$1F,$88,$1F,$90,$1F,$98,$1F     ; fastest attack
        fcb     $A0,$00,$A8,$00,$B0,$00,$B8,$00     ; no first decay
        fcb     $C0,$00,$C8,$00,$D0,$00,$D8,$00     ; no second decay
        fcb     $E0,$0F,$E8,$0F,$F0,$0F,$F8,$0F     ; sustain at full level, fast release
        fcb     $08,$78         ; key on the four operators of channel 0
        fcb     $00

        org     $FFF6
        fdb     firq            ; FIRQ (the YM2151's timers, unused)
        fdb     irq             ; IRQ: a command in the latch
        fdb     firq            ; SWI
        fdb     firq            ; NMI
        fdb     reset
