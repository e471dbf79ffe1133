import { fileURLToPath } from 'node:url';
import path from 'node:path';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const buildDir = process.env.VESSRA_BUILD_DIR
  ? path.resolve(process.env.VESSRA_BUILD_DIR)
  : path.join(repoRoot, 'build', 'test');
export const serviceExe = path.join(buildDir, 'service', 'vessra-service');
export const shellExe = path.join(buildDir, 'shell', 'vessra');
export const frontendDist = path.join(repoRoot, 'frontend', 'dist');
