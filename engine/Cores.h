#pragma once
// How many cores this process may run on: the CPU affinity mask where the
// system has one (a container or `taskset` pinning the game to two cores of
// sixteen), else the number of cores the machine has. Never below 1.
namespace eng {
unsigned int UsableCores();
}
