#pragma once

// The one place that states which GTK and WebKitGTK the back end needs.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Script messages answered with a reply, and user scripts in their own script
// world, came with WebKitGTK 2.40.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or later is required"
#endif
#if !GTK_CHECK_VERSION(3, 24, 0)
#error "GTK 3.24 or later is required"
#endif
