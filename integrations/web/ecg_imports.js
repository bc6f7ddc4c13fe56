// The module's one import besides the memory-growth notice, declared for
// the linker only: the page (ecg_core.js) supplies it at instantiation.
mergeInto(LibraryManager.library, {
  ecg_file_read: function () {},
});
