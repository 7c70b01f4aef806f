# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# accuracy.gp - docs/accuracy.png from the data of `exp2f accuracy --plot-data FILE`.
#
#   gnuplot -c docs/accuracy.gp DATA-FILE PNG-FILE
#
# or, measuring and plotting in one go: cmake --build build/default --target accuracy-plot
data = ARG1
out = ARG2

set terminal pngcairo size 1200,640 font "sans,12"
set output out
set datafile missing '?'
set key autotitle columnheader
set title "exp2f over all 2^{32} inputs: largest error per 1/8 of x, in ulps of the exact 2^x\n(above 0.5: some results in that interval are not correctly rounded; errors below 0.4996, near x = -150, are off the scale)"
set xlabel "x"
set ylabel "largest error (ulps)"
set xrange [-150:128]
set xtics 10
set mxtics 2
set yrange [0.4996:0.5018]
set ytics 0.0002
set format y "%.4f"
set grid xtics ytics
set key top right box opaque width 1
set arrow from -150, 0.5 to 128, 0.5 nohead dt 2 lc rgb "#555555"

plot data using (($1 + $2) / 2):4 with steps lw 1.2 lc rgb "#d62728", \
     data using (($1 + $2) / 2):3 with steps lw 1.2 lc rgb "#1f4fb4"
