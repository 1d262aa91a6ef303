#!/usr/bin/env python3
"""Writes the port fuzzer's hand-made seeds: operation sequences that set up
the GF1 (reset, DRAM, voices, ramps, mixing) and the VGA (mode sets, DAC,
planes, CRTC, text) the way a program does. Usage: make_ports_seeds.py DIR"""
import pathlib
import struct
import sys

# Opcodes of ports_fuzz.cpp.
OUT8, OUT16, IN8, IN16, POKE, POKEW, PEEK, WAIT, MODE, TEXT = range(10)
# Port picks: GF1 base+n, GF1 base+0x100+n, 0x3B0+n.
def gf1(n): return bytes([n & 0x0F])
def gf1_hi(n): return bytes([0x40 | (n & 0x07)])
def vga(port): return bytes([0x80 | (port - 0x3B0)])

def out8(pick, v): return bytes([OUT8]) + pick + bytes([v & 0xFF])
def out16(pick, v): return bytes([OUT16]) + pick + struct.pack('<H', v & 0xFFFF)
def in8(pick): return bytes([IN8]) + pick
def wait(us): return bytes([WAIT]) + struct.pack('<H', us)
def mode(m): return bytes([MODE, m])
def poke(window, offset, v): return bytes([POKE, window]) + struct.pack('<HB', offset, v)
# Window 2: the BIOS data area at 0040:0000, offset 0..255.
def bda_poke(offset, v): return poke(2, offset, v)

def reg16(r, v): return out8(gf1_hi(3), r) + out16(gf1_hi(4), v)
def reg8(r, v): return out8(gf1_hi(3), r) + out8(gf1_hi(5), v)
def voice(n): return out8(gf1_hi(2), n)

def gf1_reset(voices=14):
    return (reg8(0x4C, 0) + wait(100) + reg8(0x4C, 1) + wait(100) + reg8(0x0E, 0xC0 | (voices - 1)) +
            reg8(0x4C, 7) + out8(gf1(0), 0x08))

def dram(address, data):
    s = reg16(0x43, address & 0xFFFF) + reg8(0x44, address >> 16)
    for b in data:
        s += out8(gf1_hi(7), b)
    return s

def addr_pair(reg, address):
    return reg16(reg, (address >> 7) & 0x1FFF) + reg16(reg + 1, (address & 0x7F) << 9)

def play(n, start, loop_start, end, control, freq=0x0400, vol=0xF000, pan=7):
    return (voice(n) + reg8(0x00, 0x03) + reg16(0x01, freq) + addr_pair(0x02, loop_start) +
            addr_pair(0x04, end) + addr_pair(0x0A, start) + reg16(0x09, vol) + reg8(0x0C, pan) +
            reg8(0x00, control))

def ramp(n, low, high, rate, control):
    return voice(n) + reg8(0x07, low) + reg8(0x08, high) + reg8(0x06, rate) + reg8(0x0D, control)

seeds = {
    'gf1_loop': gf1_reset() + dram(0, range(256)) + play(0, 0, 16, 200, 0x08) + wait(20000),
    'gf1_bidir_16bit': gf1_reset(32) + dram(0x1000, [0x80, 0x7F] * 200) +
        play(3, 0x1000, 0x1010, 0x1100, 0x08 | 0x10 | 0x04, freq=0xFFFF) + wait(30000),
    'gf1_backwards_past_zero': gf1_reset() + play(1, 10, 0, 0xFFFFF, 0x40 | 0x08) + wait(10000),
    'gf1_ramps': gf1_reset() + play(2, 0, 0, 500, 0x08) + ramp(2, 0x10, 0xF0, 0x3F, 0x00) + wait(5000) +
        ramp(2, 0x10, 0xF0, 0xC1, 0x40 | 0x08 | 0x10) + wait(40000),
    'gf1_every_voice': gf1_reset(32) + dram(0xFFF00, [0x55] * 256) +
        b''.join(play(v, 0xFFF00, 0xFFF00, 0xFFFFF, 0x08, freq=0x0100 * (v + 1), pan=v & 15) for v in range(32)) +
        wait(60000) + b''.join(voice(v) + in8(gf1_hi(5)) for v in range(32)),
    'gf1_reads': gf1_reset() + b''.join(out8(gf1_hi(3), r) + in8(gf1_hi(5)) + bytes([IN16]) + gf1_hi(4)
                                        for r in list(range(0x80, 0x8E)) + [0x8F, 0x41, 0x49, 0x4C]) +
        in8(gf1(6)) + in8(gf1(8)) + in8(gf1_hi(0)) + in8(gf1_hi(7)),
    'vga_mode13': mode(0x13) + b''.join(poke(0, i * 321, i) for i in range(64)) +
        out8(vga(0x3C8), 0) + b''.join(out8(vga(0x3C9), i) for i in range(96)) + wait(20000),
    'vga_unchained': mode(0x13) + out16(vga(0x3C4), 0x0604) + out16(vga(0x3D4), 0xE317) +
        out16(vga(0x3D4), 0x0014) + out16(vga(0x3C4), 0x0F02) + poke(0, 0, 7) + poke(0, 0xFFFF, 9) +
        out16(vga(0x3D4), 0x400C) + out16(vga(0x3D4), 0x0009) + wait(20000),
    'vga_planar12': mode(0x12) + out16(vga(0x3CE), 0x0205) + out16(vga(0x3CE), 0x0803) +
        bytes([PEEK, 0, 0, 0, 0, 0, 0]) + poke(0, 100, 0xFF) + out16(vga(0x3CE), 0x0304) +
        out8(vga(0x3C0), 0x10) + out8(vga(0x3C0), 0x41) + in8(vga(0x3DA)) + wait(20000),
    'vga_text': mode(0x03) + b''.join(poke(1, 2 * i, 0x41 + i % 26) + poke(1, 2 * i + 1, i) for i in range(80)) +
        bytes([TEXT, 0, ord('x'), 0, 7, TEXT, 1, ord('#'), 0, 0x1E, 0xD0, 0x07, TEXT, 3, 2, 7, 0, 0, 24, 79]) +
        out16(vga(0x3D4), 0x000E) + out16(vga(0x3D4), 0xFF0F) + wait(20000),
    'vga_odd_timing': mode(0x13) + out16(vga(0x3D4), 0x0011) + out16(vga(0x3D4), 0x0006) + out16(vga(0x3D4), 0x0000) +
        out16(vga(0x3D4), 0x0012) + out8(vga(0x3C2), 0xE7) + wait(40000),
    # Found by the fuzzer: a teletype character in mode 13h with the cursor
    # on row 200, far below the screen; the BIOS must not draw there.
    'vga_teletype_row_200': mode(0x13) + bytes([TEXT, 2, 0, 200, 0, TEXT, 0, ord('A'), 0, 0x0F]),
    # The data area says glyphs of 255 lines, 65535 columns and 256 rows.
    'vga_bda_geometry': mode(0x13) + bda_poke(0x85, 0xFF) + bda_poke(0x4A, 0xFF) + bda_poke(0x4B, 0xFF) +
        bda_poke(0x84, 0xFF) + bytes([TEXT, 2, 0, 30, 50, TEXT, 0, ord('B'), 0, 0x0F,
                                      TEXT, 3, 0, 1, 0, 0, 255, 255]) + wait(20000),
}

out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
for name, data in seeds.items():
    (out / name).write_bytes(data)
