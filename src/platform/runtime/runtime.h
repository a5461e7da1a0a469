#pragma once
// Everything the program uses of the forms-and-controls runtime.

#include "runtime/app.h"
#include "runtime/application.h"
#include "runtime/clipboard.h"
#include "runtime/colors.h"
#include "runtime/command_button.h"
#include "runtime/container.h"
#include "runtime/control.h"
#include "runtime/font.h"
#include "runtime/form.h"
#include "runtime/format.h"
#include "runtime/frame.h"
#include "runtime/image.h"
#include "runtime/label.h"
#include "runtime/line.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/mouse_pointer.h"
#include "runtime/picture_box.h"
#include "runtime/print_on_bitmap.h"
#include "runtime/random.h"
#include "runtime/screen.h"
#include "runtime/settings.h"
#include "runtime/shape.h"
#include "runtime/shell.h"
#include "runtime/timer.h"
#include "runtime/units.h"
#include "runtime/windowless_application.h"

#if __has_include("runtime/printer.h")
#include "runtime/printer.h"
#endif
