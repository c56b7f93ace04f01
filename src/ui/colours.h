#pragma once
// The editor's colours as the host draws them, 0xRRGGBBAA, one name each: the menu, the entry box
// and the overlay all draw with these, so a colour that means the same thing is the same name.

#include <cstdint>

namespace qor::ui {

constexpr std::uint32_t withAlpha(std::uint32_t colour, std::uint8_t alpha) {
  return (colour & 0xFFFFFF00u) | alpha;
}

// Text, and the teal that marks the editor's own: titles, switched-on values, rules under headers.
inline constexpr std::uint32_t accentColour = 0x1EC8B4FF;
inline constexpr std::uint32_t textColour = 0xEEF2F5FF;
inline constexpr std::uint32_t quietTextColour = 0x9AA6B2FF;  // info rows, counters, prompts
inline constexpr std::uint32_t cursorTextColour = 0x061014FF;  // dark, on the teal cursor row
// Amber picks out what is chosen: the selected items' boxes, the menu's scroll bar.
inline constexpr std::uint32_t highlightColour = 0xFFB020FF;

// The dark panels text sits on, each as opaque as its place needs.
inline constexpr std::uint32_t menuHeaderColour = 0x081014F0;
inline constexpr std::uint32_t menuHelpColour = withAlpha(menuHeaderColour, 0xE6);
inline constexpr std::uint32_t entryBoxColour = 0x0B0F14F0;
inline constexpr std::uint32_t rowColour = withAlpha(entryBoxColour, 0xE0);
inline constexpr std::uint32_t overlayPanelColour = withAlpha(entryBoxColour, 0xC8);  // target, help
inline constexpr std::uint32_t statusPanelColour = withAlpha(entryBoxColour, 0xC0);
inline constexpr std::uint32_t cursorRowColour = withAlpha(accentColour, 0xE6);
inline constexpr std::uint32_t dimmedCursorRowColour = withAlpha(accentColour, 0x4C);

// The world overlay: the crosshair and boxes by what they are on, the axis arrows.
inline constexpr std::uint32_t placingColour = 0x40FF80FF;
inline constexpr std::uint32_t hoverItemColour = 0xFFD040FF;
inline constexpr std::uint32_t worldObjectColour = 0x40A0FFFF;
inline constexpr std::uint32_t worldObjectBoxColour = withAlpha(worldObjectColour, 0xC0);
inline constexpr std::uint32_t idleCrosshairColour = 0xFFFFFFD0;
inline constexpr std::uint32_t hoverBoxColour = 0xFFFFFFE0;
inline constexpr std::uint32_t xAxisColour = 0xFF4040FF;
inline constexpr std::uint32_t yAxisColour = 0x40FF60FF;
inline constexpr std::uint32_t zAxisColour = 0x4080FFFF;

}  // namespace qor::ui
