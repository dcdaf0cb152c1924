// libSirelo.so: the product and the framework in one shared library. The host entry points come
// from the host adapters' libraries (linked whole); the export list keeps everything else hidden.
