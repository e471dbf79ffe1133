import { describe, expect, it } from 'vitest';
import { buildLogoUrl, buildPublicAssetUrl } from './publicAsset';

const BASE = 'http://127.0.0.1:8787/business-api';
const PUBLIC = `${BASE}/public`;

describe('buildPublicAssetUrl', () => {
  it.each([
    ['a stored upload path', '/uploads/logos/a.png', `${PUBLIC}/uploads/logos/a.png`],
    // A logo upload's reply also names the served form: it must not get a second /public.
    ['the served form of an upload', '/public/uploads/logos/a.png', `${PUBLIC}/uploads/logos/a.png`],
    ['a path without its leading slash', 'uploads/x.png', `${PUBLIC}/uploads/x.png`],
    ['escaped slashes', '\\/uploads\\/a.png', `${PUBLIC}/uploads/a.png`],
    ['a brand image', '/brand/logo.png', `${PUBLIC}/brand/logo.png`],
    ['an absolute address', 'HTTPS://cdn/x.png', 'HTTPS://cdn/x.png'],
    ['nothing', '', undefined],
    ['not text', 42, undefined],
  ])('%s', (_name, path, expected) => {
    expect(buildPublicAssetUrl(BASE, path)).toBe(expected);
  });
});

describe('buildLogoUrl', () => {
  it.each([
    ['no portfolio', null, ''],
    ['no logo', { logo_url: '' }, ''],
    ['numeric version kept as it is', { logo_url: '/a.png', logo_version: 3 }, `${PUBLIC}/a.png?v=3`],
    ['numeric text version kept as it is', { logo_url: '/a.png', logo_version: '12' }, `${PUBLIC}/a.png?v=12`],
    [
      'date version becomes milliseconds',
      { logo_url: 'https://cdn.test/a.png', updated_at: '2024-01-02T03:04:05Z' },
      `https://cdn.test/a.png?v=${Date.parse('2024-01-02T03:04:05Z')}`,
    ],
    [
      'logo_version wins over updated_at',
      { logo_url: 'https://cdn.test/a.png', logo_version: 'r 7', updated_at: '2024-01-02' },
      'https://cdn.test/a.png?v=r%207',
    ],
    [
      'existing query gets &',
      { logo_url: 'https://cdn.test/a.png?size=2', logo_version: 'x' },
      'https://cdn.test/a.png?size=2&v=x',
    ],
  ])('%s', (_name, portfolio, expected) => {
    expect(buildLogoUrl(BASE, portfolio)).toBe(expected);
  });
});
