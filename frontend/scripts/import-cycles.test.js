// The front end has no import cycles; the finder itself is checked on a small tree first.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { importCycles } from './import-cycles.js';

function tree(files) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'cycles-'));
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    fs.writeFileSync(path.join(root, name), text);
  }
  return root;
}

test('finds a cycle through aliased and relative imports, and ignores type-only and lazy ones', () => {
  const root = tree({
    'sales/a.ts': "import { b } from '@/sales/b';\nexport const a = b;\n",
    'sales/b.ts': "import {\n  c,\n} from './c';\nexport const b = c;\n",
    'sales/c.ts': "export { a } from './a';\nexport const c = 1;\n",
    'core/x.ts': "import type { Y } from './y';\nexport const x = 1 as unknown as Y;\n",
    'core/y.ts': "import { x } from './x';\nexport type Y = typeof x;\nexport const lazy = () => import('./x');\n",
  });
  assert.deepEqual(importCycles(root), [['sales/a.ts', 'sales/b.ts', 'sales/c.ts']]);
});

test('the front end has no import cycle', () => {
  assert.deepEqual(importCycles(), []);
});
