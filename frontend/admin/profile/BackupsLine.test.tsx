// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';

const status = vi.fn();
const download = vi.fn();
vi.mock('./backupsApi', () => ({
  backupsApi: { status: (...args: unknown[]) => status(...args), download: () => download() },
}));
const saveFile = vi.fn();
vi.mock('@/core/lib/files', () => ({ saveFile: (...args: unknown[]) => saveFile(...args) }));

const { default: BackupsLine } = await import('./BackupsLine');

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe('BackupsLine', () => {
  it('shows nothing to someone who does not own the whole installation', async () => {
    status.mockResolvedValue({ allowed: false, last_backup_at: null });
    const { container } = render(<BackupsLine />);
    await waitFor(() => expect(status).toHaveBeenCalled());
    expect(container.textContent).toBe('');
  });

  it('downloads a fresh archive and shows the new last backup', async () => {
    status.mockResolvedValueOnce({ allowed: true, last_backup_at: null, keep: 7 });
    status.mockResolvedValueOnce({ allowed: true, last_backup_at: '2026-03-02T08:00:00Z', keep: 7 });
    const archive = new Blob(['VESSRA-BACKUP']);
    download.mockResolvedValue(archive);
    render(<BackupsLine />);
    expect(await screen.findByText(/Last backup: never/)).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Back up now' }));
    await waitFor(() =>
      expect(saveFile).toHaveBeenCalledWith(expect.stringMatching(/\.vbak$/), archive, 'application/octet-stream'),
    );
    await waitFor(() => expect(screen.queryByText(/Last backup: never/)).toBeNull());
    expect(status).toHaveBeenCalledTimes(2);
  });
});
