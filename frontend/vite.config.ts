import { defineConfig, loadEnv } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

// The boot page and the static files live in assets/; the application code sits beside it in
// the feature folders. The shell embeds dist/ as it is, so keep base '/' (deep links need it).
const here = fileURLToPath(new URL('.', import.meta.url));

export default defineConfig(({ mode }) => {
  const env = loadEnv(mode, here, 'VITE_');
  // Where the boot page takes its favicon and preview images from: the service's public files.
  process.env.VITE_PUBLIC_ASSET_BASE ??= env.VITE_PUBLIC_ASSET_BASE ?? 'http://127.0.0.1:8787/business-api/public';
  return {
    root: `${here}assets`,
    base: '/',
    envDir: here,
    publicDir: `${here}assets/public`,
    plugins: [react()],
    resolve: { alias: { '@': here.replace(/\/$/, '') } },
    server: { fs: { allow: [here] } },
    build: {
      outDir: `${here}dist`,
      emptyOutDir: true,
      target: 'chrome102',
      cssTarget: 'chrome102',
      sourcemap: false,
    },
    css: { postcss: here },
  };
});
