import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url)).replace(/\/$/, '');

// Pure-logic tests run on node; DOM tests opt in with a '// @vitest-environment jsdom' comment.
export default defineConfig({
  plugins: [react()],
  resolve: { alias: { '@': here } },
  test: {
    root: here,
    include: ['{core,sales,bookkeeping,payroll,hr,work,admin,peripheral}/**/*.test.{ts,tsx}'],
    environment: 'node',
    // DOM tests render whole dialogs; a loaded 2-core machine needs more than the default 5 s.
    testTimeout: 30000,
  },
});
