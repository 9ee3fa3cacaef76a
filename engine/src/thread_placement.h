// Placing threads that are not the engine's own on cores: the software OpenGL rasteriser's
// drawing threads, which the kernel can leave stacked on one core while another idles.
#pragma once

#include <string>

namespace hd {

// Puts each thread of this process whose name starts with `prefix` on a core of its own among
// those the process may run on (the threads in name order, round the cores); returns how many
// it placed. Does nothing (0) where the system cannot say or set which core a thread runs on.
int spreadThreadsOverCores(const std::string& prefix);

} // namespace hd
