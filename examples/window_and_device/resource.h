// Resource ids of the program, shared by its code and its resource tables.
#define IDI_MAIN_ICON 101
