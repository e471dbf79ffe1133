import { afterEach, describe, expect, it, vi } from 'vitest';
import { recordRequests } from '@/core/testing/recordRequests';
import { portfoliosApi } from './api';

afterEach(() => vi.unstubAllGlobals());

describe('portfoliosApi', () => {
  it('sends a new portfolio as multipart only with a logo, without null fields', async () => {
    const calls = recordRequests();
    await portfoliosApi.create({ name: 'A', notes: null });
    await portfoliosApi.create({ name: 'A', notes: null }, new Blob(['x'], { type: 'image/png' }));
    expect(calls[0].body).toBe('{"name":"A","notes":null}');
    const form = calls[1].body as FormData;
    expect(form.get('name')).toBe('A');
    expect(form.has('notes')).toBe(false);
    expect(form.get('logo')).toBeInstanceOf(Blob);
  });
});
