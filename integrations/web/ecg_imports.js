// The module's imports besides the memory-growth notice, declared for the
// linker only: the page (ecg_core.js) supplies them at instantiation.
mergeInto(LibraryManager.library, {
  ecg_file_read: function () {},
  ecg_container_item: function () {},
});
