// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { useMutation } from './useMutation';
import { useResource } from './useResource';

/** A promise the test settles when it chooses: the slow reply of a service. */
function controllable<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

afterEach(cleanup);

describe('useResource', () => {
  it('never shows a late reply of the previous key after a switch', async () => {
    const replies = new Map<string, ReturnType<typeof controllable<string[]>>>();
    const load = (key: string) => () => {
      const reply = controllable<string[]>();
      replies.set(key, reply);
      return reply.promise;
    };
    const { result, rerender } = renderHook(({ key }) => useResource(load(key), [key]), { initialProps: { key: 'shop' } });
    expect(result.current.loading).toBe(true);

    rerender({ key: 'farm' });
    expect(result.current.data).toBeUndefined();
    await act(async () => replies.get('farm')!.resolve(['farm client']));
    expect(result.current.data).toEqual(['farm client']);
    // The first business's reply arrives last: it must not replace the current one.
    await act(async () => replies.get('shop')!.resolve(['shop client']));
    expect(result.current.data).toEqual(['farm client']);
    expect(result.current.loading).toBe(false);
  });

  it('keeps only the newest of overlapping reloads, clears the error on success', async () => {
    const pending: Array<ReturnType<typeof controllable<number>>> = [];
    const load = () => {
      const reply = controllable<number>();
      pending.push(reply);
      return reply.promise;
    };
    const { result } = renderHook(() => useResource(load, [], { errorMessage: 'Failed to load things' }));
    await act(async () => pending[0].reject(new Error('')));
    expect(result.current.error).toBe('Failed to load things');
    act(() => result.current.reload());
    act(() => result.current.reload());
    await act(async () => pending[2].resolve(2));
    await act(async () => pending[1].resolve(1));
    expect(result.current.data).toBe(2);
    expect(result.current.error).toBeNull();
  });

  it('loads nothing without a loader', () => {
    const { result } = renderHook(() => useResource<number>(null, [undefined]));
    expect(result.current).toMatchObject({ data: undefined, loading: false, error: null });
  });
});

describe('useMutation', () => {
  it('reports pending and the failure, then a late reply after a scope switch does not land', async () => {
    const replies: Array<ReturnType<typeof controllable<string>>> = [];
    const perform = vi.fn(() => {
      const reply = controllable<string>();
      replies.push(reply);
      return reply.promise;
    });
    const { result, rerender } = renderHook(({ scope }) => useMutation(perform, [scope], { errorMessage: 'Save failed' }), {
      initialProps: { scope: 1 },
    });

    let first!: Promise<unknown>;
    act(() => {
      first = result.current.run();
    });
    expect(result.current.pending).toBe(true);
    await act(async () => replies[0].reject(new Error('{"success":false,"message":"Name is taken"}')));
    await expect(first).resolves.toMatchObject({ ok: false });
    expect(result.current).toMatchObject({ pending: false, error: 'Name is taken' });

    let late!: Promise<unknown>;
    act(() => {
      late = result.current.run();
    });
    rerender({ scope: 2 });
    await act(async () => replies[1].resolve('saved for scope 1'));
    await expect(late).resolves.toEqual({ ok: false });
    await waitFor(() => expect(result.current.pending).toBe(false));
  });

  it('a reply after unmount resolves as not done', async () => {
    const reply = controllable<string>();
    const { result, unmount } = renderHook(() => useMutation(() => reply.promise));
    let run!: Promise<unknown>;
    act(() => {
      run = result.current.run();
    });
    unmount();
    reply.resolve('late');
    await expect(run).resolves.toEqual({ ok: false });
  });
});
