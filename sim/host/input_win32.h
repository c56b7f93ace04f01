#pragma once
// The game window's procedure (input_win32.cpp), which platform_win32.cpp gives the window class.

#include <windows.h>

namespace sim {

LRESULT CALLBACK gameWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace sim
