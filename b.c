/* Two bare words stand here, with no declarations or functions. */
new
file
