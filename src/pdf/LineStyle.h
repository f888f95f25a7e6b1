#pragma once

// How SETLINESTYLE joins the segments of a path and ends open lines (in
// the order of libharu's codes, see LibraryCalls.h).
enum class LineJoin { Miter, Round, Bevel };
enum class LineCap { Butt, Round, Square };
