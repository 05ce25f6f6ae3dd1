// The chosen files in the program's folder, as on a disk: the page's worker
// and the tests' node driver both place them by this one rule.
//
// The chosen files are mounted read-only in a hidden folder (a name no DOS
// path reaches) and the program's folder holds a link to each. A link the
// program opens for writing becomes a file of the folder's own with the
// same bytes (web_files.cpp), so a picture may replace a chosen file of its
// name as it would on a disk, and the chosen file itself is never touched.
// A name the folder cannot hold is left out, with the reason in words.
Module['chosenFiles'] = {
  folder: '/files',
  hidden: '/.chosen',

  // The files that can be placed, and each one left out with its reason.
  sort: function(files) {
    var kept = [];
    var leftOut = [];
    var seen = Object.create(null);
    for (var i = 0; i < files.length; ++i) {
      var name = files[i].name;
      var why = '';
      if (name === '') {
        why = 'a file with no name';
      } else if (name === '.' || name === '..') {
        why = 'a name a folder keeps for itself';
      } else if (name.indexOf('/') !== -1 || name.indexOf('\0') !== -1) {
        why = 'a name that holds a "/"';
      } else if (seen[name]) {
        why = 'a second file of that name';
      }
      if (why !== '') {
        leftOut.push({name: name, why: why});
      } else {
        seen[name] = true;
        kept.push(files[i]);
      }
    }
    return {kept: kept, leftOut: leftOut};
  },

  // Places the kept files: mount(hidden) puts them in the hidden folder,
  // one file of the same name each; then each is made read-only and linked
  // from the program's folder, which becomes the current one.
  place: function(kept, mount) {
    var hidden = Module['chosenFiles'].hidden;
    var folder = Module['chosenFiles'].folder;
    FS.mkdir(hidden);
    mount(hidden);
    FS.mkdir(folder);
    for (var i = 0; i < kept.length; ++i) {
      FS.chmod(hidden + '/' + kept[i].name, 292);  // 0444
      FS.symlink(hidden + '/' + kept[i].name, folder + '/' + kept[i].name);
    }
    FS.chdir(folder);
  },
};
