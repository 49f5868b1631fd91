#!/usr/bin/env python3
"""Writes a configuration file of 64 channel records with the struct module, independently of the
program's record definitions. Every field gets a value computed from its record and sensor
position; channels_test.cpp computes the same values and compares them field by field.

Usage: conf_fixture.py OUTPUT
"""
import struct
import sys

RECORD = 932
COUNT = 64

MAIN = [0x00, 0x02, 0x40, 0x80]
DUT = [0x00, 0x02, 0x08, 0x40, 0x80]
DT = [0x00, 0x02, 0x04, 0x08, 0x40, 0x80]
DP = [0x00, 0x01, 0x02, 0x04, 0x40, 0x80]
DD = [0x00, 0x02, 0x04, 0x08, 0x10, 0x40, 0x80]
DZO = [0x00, 0x02, 0x04, 0x08, 0x40, 0x80]


def record(i):
    r = bytearray(RECORD)
    number = i + 1 if i < 40 else 0
    dt_count = 30 if i == 39 else i % 22
    dp_count = -2 if i == 38 else i % 6
    struct.pack_into('<9i', r, 0, number, i, [-1, 0, 1, 2][i % 4], i % 2, (i // 2) % 2,
                     dt_count, dp_count, (i + 1) % 6, i % 10)
    # Probe block at 36.
    p = 36
    r[p:p + 4] = bytes([1, 1, i, 0xFF - i])
    struct.pack_into('<f', r, p + 4, 1000.5 + i)
    factory = b'ABCDEFGH' if i == 5 else (b'N%04d' % i) + b'\0\0\0'
    r[p + 8:p + 16] = factory
    struct.pack_into('<ii', r, p + 16, i % 11, 100 + i)
    for k in range(12):
        struct.pack_into('<fi', r, p + 24 + 8 * k, i * 100 + k + 0.25, MAIN[(i + k) % 4])
    struct.pack_into('<hhB', r, p + 120, 200 + i, -10 * i, DUT[i % 5])
    r[p + 125:p + 128] = bytes([1, 2, 3]) if i == 3 else bytes(3)
    struct.pack_into('<i', r, p + 128, i - 20)
    # Temperature sensors at 168, 20 bytes each.
    for j in range(21):
        o = 168 + 20 * j
        struct.pack_into('<iB', r, o, j + 1, (i + j) % 2)
        struct.pack_into('<fihh', r, o + 8, -40 + i + j * 0.5, DT[(i + j) % 6], i * 10 + j,
                         0x1234 if j == 20 else 0)
    # Density sensors at 588, 24 bytes each.
    for j in range(5):
        o = 588 + 24 * j
        struct.pack_into('<iB', r, o, j + 1, 1)
        struct.pack_into('<fffB', r, o + 8, 0.5 + j * 0.125, i - j * 0.25, 10.5 + i + j, DP[(i + j) % 6])
    # Pressure sensors at 708, 16 bytes each.
    for j in range(9):
        o = 708 + 16 * j
        struct.pack_into('<iB', r, o, j, 1)
        struct.pack_into('<fi', r, o + 8, 100 + i + j * 0.5, DD[(i + j) % 7])
    # Gas sensors at 852, 16 bytes each.
    for j in range(5):
        o = 852 + 16 * j
        struct.pack_into('<iBB', r, o, j, 1, (i + j) % 2)
        struct.pack_into('<fi', r, o + 8, 10 * j + 0.5, DZO[(i + j) % 6])
    return bytes(r)


def main():
    data = b''.join(record(i) for i in range(COUNT))
    assert len(data) == 59648
    with open(sys.argv[1], 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
