// The page is a copy of the libraries inlined in it, so it carries their
// licences: the text under "Licences of the libraries in this page" names
// each library linked into the module and fflate, with its licence's words.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');

test('the page carries the licence of every library in it', () => {
  const html = fs.readFileSync(process.env.ECG_WEB_PAGE, 'utf8');
  const match = /<pre id="notices">([^<]*)<\/pre>/.exec(html);
  assert.ok(match, 'the page has no notices');
  const text = match[1].replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
  for (const [library, words] of [
    ['libarchive', 'Redistribution and use in source and binary forms'],
    ['zlib', 'This notice may not be removed or altered from any source distribution'],
    ['xz-utils', 'liblzma'],
    ['bzip2', 'Julian R Seward'],
    ['fflate', 'MIT License'],
  ]) {
    const start = text.indexOf(`==== ${library} `);
    assert.ok(start >= 0, `no notice for ${library}`);
    const next = text.indexOf('\n==== ', start + 1);
    assert.ok(text.slice(start, next < 0 ? undefined : next).includes(words), `${library}'s notice lacks "${words}"`);
  }
});
