#!/usr/bin/python3
"""A roundness profile as an instrument writes it: 3600 points evenly round a 20 mm ring about
(40, 25), in mm to the tenth of a micrometre, with three-lobing (3 UPR), 5 UPR, chatter at
50 UPR, a little noise and one 4 um speck of dust. Writes to standard output."""
import math
import random

random.seed(12181)
print("x y")
for i in range(3600):
    a = 2 * math.pi * i / 3600
    r = (10 + 0.0025 * math.cos(3 * a) + 0.0012 * math.cos(5 * a + 1) + 0.0006 * math.cos(50 * a + 2)
         + random.uniform(-0.0002, 0.0002))
    if i == 400:
        r += 0.004
    print(f"{40 + r * math.cos(a):.4f} {25 + r * math.sin(a):.4f}")
