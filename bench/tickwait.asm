; tickwait.com: a DOS program that does what a game of its time does between
; moves: it watches the BIOS tick count at 0040:006C until it changes, and
; looks at the keyboard meanwhile. It ends on a key press. Built with nasm
; for the benchmark, which runs it in an emulator beside the game.
        org 100h

start:  mov     ax, 40h
        mov     es, ax
        mov     dx, msg
        mov     ah, 09h
        int     21h             ; say what runs
tick:   mov     bx, [es:6Ch]    ; the tick count now
same:   mov     ah, 01h
        int     16h             ; a key waiting?
        jnz     done
        cmp     bx, [es:6Ch]
        je      same            ; the same tick: look again
        jmp     tick
done:   mov     ah, 00h
        int     16h             ; take the key
        mov     ax, 4C00h
        int     21h

msg     db      'Waiting on the BIOS tick; any key ends.', 13, 10, '$'
