# accuracy.gp - docs/accuracy.png from the data of `exp2f accuracy --plot-data FILE`.
#
#   gnuplot -e "data='FILE'; out='docs/accuracy.png'" docs/accuracy.gp
#
# or, measuring and plotting in one go: cmake --build build/default --target accuracy-plot
if (!exists("data")) data = 'accuracy.dat'
if (!exists("out")) out = 'accuracy.png'

set terminal pngcairo size 1200,640 font "sans,12"
set output out
set datafile missing '?'
set key autotitle columnheader
set title "exp2f over all 2^{32} inputs: largest error per 1/8 of x, in ulps of the exact 2^x"
set xlabel "x"
set ylabel "largest error (ulps)"
set xrange [-150:128]
set xtics 10
set mxtics 2
set format y "%.4f"
set grid xtics ytics
set key top right box opaque
set arrow from -150, 0.5 to 128, 0.5 nohead dt 2 lc rgb "#555555"

plot data using (($1 + $2) / 2):4 with steps lw 1.2 lc rgb "#d62728", \
     data using (($1 + $2) / 2):3 with steps lw 1.2 lc rgb "#1f4fb4"
