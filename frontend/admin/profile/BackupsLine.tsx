import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { formatDateTime, todayLocal } from '@/core/lib/dates';
import { saveFile } from '@/core/lib/files';
import { toast } from '@/core/lib/toast';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent } from '@/core/ui';
import { backupsApi } from './backupsApi';

/** The "Backups" line: when the last backup was made, and "Back up now" to download a fresh one. */
export default function BackupsLine() {
  const status = useResource((signal) => backupsApi.status(signal), []);
  const [busy, setBusy] = useState(false);
  // Only the owner of every business here may take the whole database; others see nothing.
  if (!status.data?.allowed) return null;

  const backUp = async () => {
    setBusy(true);
    try {
      const archive = await backupsApi.download();
      saveFile(`vessra-backup-${todayLocal()}.vbak`, archive, 'application/octet-stream');
      status.reload();
      toast({ title: 'Backup downloaded' });
    } catch (error) {
      toast({ title: 'Backup failed', description: errorMessage(error, 'Could not make a backup'), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };

  return (
    <Card>
      <CardContent className="flex flex-wrap items-center justify-between gap-4 pt-6">
        <div>
          <h2 className="font-semibold">Backups</h2>
          <p className="text-sm text-muted-foreground">
            Last backup: {formatDateTime(status.data.last_backup_at, 'never')}
            {status.data.keep ? ` · the last ${status.data.keep} daily backups are kept on this computer` : ''}
          </p>
        </div>
        <Button variant="outline" disabled={busy} onClick={() => void backUp()}>
          {busy ? 'Backing up...' : 'Back up now'}
        </Button>
      </CardContent>
    </Card>
  );
}
