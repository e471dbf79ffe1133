import { describe, expect, it } from 'vitest';
import { resolveApiBaseUrl } from './config';

describe('API base address', () => {
  const web = { protocol: 'http:', origin: 'http://127.0.0.1:4100' };
  const shell = { protocol: 'app:', origin: 'app://localhost' };
  it.each([
    [
      'the shell-injected address first',
      { injected: 'http://10.0.0.2:9000/business-api', buildTime: 'http://b/business-api', location: web },
      'http://10.0.0.2:9000/business-api',
    ],
    [
      'then the build setting',
      { injected: '  ', buildTime: 'https://api.example/business-api', location: web },
      'https://api.example/business-api',
    ],
    ['then the page origin in web mode', { location: web }, 'http://127.0.0.1:4100/business-api'],
    ['else the local service for the desktop shell', { location: shell }, 'http://127.0.0.1:8787/business-api'],
    ['and without any location', {}, 'http://127.0.0.1:8787/business-api'],
  ])('%s', (_name, sources, expected) => {
    expect(resolveApiBaseUrl(sources)).toBe(expected);
  });
});
