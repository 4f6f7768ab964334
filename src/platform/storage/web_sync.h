#pragma once
// Durable writes in the browser. The web build keeps the data folder in memory and mirrors
// it into the page's IndexedDB; every store calls persistWrites() after a completed write,
// and the mirror runs once the current one ends (writes during a sync are taken by the next).
// IndexedDB takes a mirror in one transaction, so a page closed mid-sync loses at most the
// last writes, never half a value. On desktops the files are on disk already: nothing to do.
namespace eng {

void persistWrites();

}  // namespace eng
