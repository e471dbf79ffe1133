// Checks that what the run needs was built; each worker then starts its own service (fixtures.ts).
// The harness builds nothing; it says what to build when something is missing.
import type { FullConfig } from '@playwright/test';
import fs from 'node:fs';
import path from 'node:path';
import { frontendDist, serviceExe } from './paths';

export default async function globalSetup(_config: FullConfig) {
  if (!fs.existsSync(serviceExe)) {
    throw new Error(`service executable not found: ${serviceExe}\n` +
      'Build it first (./vessra test does), or point VESSRA_BUILD_DIR at a build folder that has it.');
  }
  if (!fs.existsSync(path.join(frontendDist, 'index.html'))) {
    throw new Error(`built front end not found in ${frontendDist}: run "npm run build" in frontend/ first.`);
  }
}
