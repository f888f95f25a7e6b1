#pragma once

// How SETLINESTYLE joins the segments of a path and ends open lines.
enum class LineJoin { Miter, Round, Bevel };
enum class LineCap { Butt, Round, Square };
