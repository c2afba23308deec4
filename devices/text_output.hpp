// Text written straight into screen memory, cell by cell: on the graphics
// screen in any two colours, and on the 80-column text screen with attributes.
// With the no-wait flag 0, every write waits for the pause between two scan
// lines, as the game always asks.
#pragma once

#include <cstdint>
#include <string>

namespace devices {

void GPRINT(const std::string& text, const std::int16_t& row, const std::int16_t& column,
            const std::int16_t& foreground, const std::int16_t& background,
            const std::int16_t& noWait);
void GPRINTFG(const std::string& text, const std::int16_t& row, const std::int16_t& column,
              const std::int16_t& colour, const std::int16_t& noWait);
void VPRINT(const std::string& text, const std::int16_t& row, const std::int16_t& column,
            const std::int16_t& page, const std::int16_t& noWait);
void VPRINTA(const std::string& text, const std::int16_t& row, const std::int16_t& column,
             const std::int16_t& attribute, const std::int16_t& page, const std::int16_t& noWait);
void VATTRBOX(const std::int16_t& top, const std::int16_t& left, const std::int16_t& bottom,
              const std::int16_t& right, const std::int16_t& attribute, const std::int16_t& page,
              const std::int16_t& noWait);
void MAKEATTR(const std::int16_t& foreground, const std::int16_t& background,
              std::int16_t& attribute);

}  // namespace devices
