// The `veyra` command: the host with the built-in services alone.
#include "app/HostMain.h"

int main(int argc, char** argv) { return vyr::hostMain(argc, argv); }
