// Backups of the whole installation: shown and taken only by the owner of every business on it.
import { http } from '@/core/api';
import { pickObject } from '@/core/lib/reply';

export interface BackupStatus {
  allowed: boolean;
  last_backup_at: string | null;
  keep?: number;
}

export const backupsApi = {
  status: async (signal?: AbortSignal): Promise<BackupStatus> => {
    const reply = await http.request('/backups', { signal });
    const backup = pickObject<Partial<BackupStatus>>(reply, 'data.backup') ?? {};
    return { allowed: backup.allowed === true, last_backup_at: backup.last_backup_at ?? null, keep: backup.keep };
  },
  /** Makes a fresh backup on the service and returns the archive. */
  download: () => http.download('/backups', { method: 'POST' }),
};
