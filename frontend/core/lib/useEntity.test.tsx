// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import { invalidate, useEntity, type EntityKey } from './useEntity';

function Probe({ name, entityKey, load }: { name: string; entityKey: EntityKey | null; load: () => Promise<string> }) {
  const loaded = useEntity(entityKey, entityKey === null ? null : load);
  return <p data-testid={name}>{loaded.data ?? (loaded.loading ? 'loading' : 'none')}</p>;
}

afterEach(cleanup);

describe('useEntity', () => {
  it('loads again what an invalidated prefix covers, and nothing else', async () => {
    let round = 0;
    const clients = vi.fn(async () => `clients ${round}`);
    const picker = vi.fn(async () => `picker ${round}`);
    const other = vi.fn(async () => `other ${round}`);
    render(
      <>
        <Probe name="list" entityKey={['clients', 4]} load={clients} />
        <Probe name="picker" entityKey={['clients', '4', 'picker']} load={picker} />
        <Probe name="other" entityKey={['clients', 5]} load={other} />
        <Probe name="idle" entityKey={null} load={other} />
      </>,
    );
    await waitFor(() => expect(screen.getByTestId('picker').textContent).toBe('picker 0'));
    round = 1;
    await act(async () => invalidate(['clients', 4]));
    await waitFor(() => expect(screen.getByTestId('list').textContent).toBe('clients 1'));
    expect(screen.getByTestId('picker').textContent).toBe('picker 1');
    expect(screen.getByTestId('other').textContent).toBe('other 0');
    expect(screen.getByTestId('idle').textContent).toBe('none');
    expect(other).toHaveBeenCalledTimes(1);
  });
});
