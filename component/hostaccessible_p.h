// What a screen reader sees of the host.
#pragma once

// Makes Qt's accessibility answer for every host: a dialog named after the
// panel's accessibleName, else its form's title, else "Popup", whose one
// child is the panel. Idempotent.
void installHostAccessible();
